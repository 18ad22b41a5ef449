// Moving bands of colour from three sine waves.
uniform float time;

void main()
{
    vec2 uv = gl_TexCoord[0].st * 6.0;
    float v = sin(uv.x + time) + sin(uv.y * 1.3 - time) + sin(length(uv - 3.0) * 2.0 + time * 2.0);
    gl_FragColor = vec4(0.5 + 0.5 * sin(v), 0.5 + 0.5 * sin(v + 2.1), 0.5 + 0.5 * sin(v + 4.2), 1.0);
}
