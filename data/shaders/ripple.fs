// A post-processing pass: rings ripple out from the centre, the colours part slightly
// at the rings, and the edges darken.
uniform sampler2D image;
uniform float time;

void main()
{
    vec2 uv = gl_TexCoord[0].st;
    vec2 centre = uv - vec2(0.5);
    float radius = length(centre);
    vec2 offset = centre / max(radius, 0.001) * 0.02 * sin(radius * 40.0 - time * 6.0);
    vec3 colour = vec3(texture2D(image, uv + offset * 1.3).r,
                       texture2D(image, uv + offset).g,
                       texture2D(image, uv + offset * 0.7).b);
    float vignette = smoothstep(0.85, 0.35, radius);
    gl_FragColor = vec4(colour * vignette, 1.0) * gl_Color;
}
