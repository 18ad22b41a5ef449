// The picture of the scene that leaves, over the one that comes: a crossfade (wipe 0), or a wipe
// from left to right (wipe 1) with a warm glowing edge, as progress goes from 0 to 1.
uniform sampler2D image;
uniform float progress;
uniform float wipe;

void main()
{
    vec2 uv = gl_TexCoord[0].st;
    vec3 colour = texture2D(image, uv).rgb;
    float front = progress * 1.4 - 0.2;
    float along = uv.x * 0.85 + uv.y * 0.15;
    float wiped = smoothstep(front - 0.04, front + 0.04, along);
    float edge = exp(-pow((along - front) * 60.0, 2.0)) * wipe * 0.6;
    float alpha = mix(1.0 - progress, wiped, wipe);
    gl_FragColor = vec4(colour + edge * vec3(0.9, 0.6, 0.3), max(alpha, edge * 0.8));
}
