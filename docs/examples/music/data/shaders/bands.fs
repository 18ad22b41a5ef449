// Sixteen bars, each as tall as its band of the spectrum texture; the sky brightens with the loudness.
uniform sampler2D spectrum;
uniform float loudness;

void main()
{
    vec2 uv = gl_TexCoord[0].st;
    float band = floor(uv.x * 16.0);
    float level = texture2D(spectrum, vec2((band + 0.5) / 16.0, 0.5)).r;
    float inside = step(uv.y, level) * step(0.1, fract(uv.x * 16.0));
    vec3 sky = vec3(0.05, 0.05, 0.12) + vec3(0.3, 0.2, 0.4) * loudness;
    vec3 bar = mix(vec3(0.2, 0.5, 1.0), vec3(1.0, 0.4, 0.6), uv.y);
    gl_FragColor = vec4(mix(sky, bar, inside), 1.0);
}
