// Curtains of northern light over a night sky; time moves them, intensity fades them in.
uniform float time;
uniform float intensity;

void main()
{
    vec2 uv = gl_TexCoord[0].st;
    float light = 0.0;
    for (int i = 0; i < 3; i++) {
        float fi = float(i);
        float height = 0.55 + 0.12 * fi + 0.05 * sin(uv.x * (6.0 + fi * 3.0) + time * (0.6 + 0.3 * fi));
        float distance = (uv.y - height) * 14.0;
        float rays = 0.6 + 0.4 * sin(uv.x * 47.0 + time * 1.7 + fi * 2.0);
        light += exp(-distance * distance) * rays;
    }
    vec3 sky = mix(vec3(0.01, 0.02, 0.05), vec3(0.03, 0.05, 0.13), uv.y);
    vec3 colour = sky + light * intensity * mix(vec3(0.1, 0.9, 0.45), vec3(0.5, 0.2, 0.8), uv.y);
    gl_FragColor = vec4(colour, 1.0);
}
