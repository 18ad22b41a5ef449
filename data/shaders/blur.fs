// One direction of a Gaussian blur: nine taps along step (one texel across, in texture units).
uniform sampler2D image;
uniform vec2 step;
uniform float gain;

void main()
{
    vec2 uv = gl_TexCoord[0].st;
    vec3 sum = texture2D(image, uv).rgb * 0.2270;
    sum += (texture2D(image, uv + step * 1.385).rgb + texture2D(image, uv - step * 1.385).rgb) * 0.3162;
    sum += (texture2D(image, uv + step * 3.231).rgb + texture2D(image, uv - step * 3.231).rgb) * 0.0703;
    gl_FragColor = vec4(sum * gain, 1.0);
}
