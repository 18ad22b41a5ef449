// The night over the sea, in one pass over a full-screen quad: a sky that darkens upwards with
// curtains of northern light, the horizon, and a sea whose ripples carry the moon's reflection
// and shimmer with the music's spectrum.
uniform float time;
uniform float aurora;      // 0 none to 1 full curtains
uniform float glow;        // warmth along the horizon, 0 to 1
uniform vec2 moon;         // the moon's place on the screen, 0 to 1
uniform float bands[16];   // the music's spectrum, low to high
uniform float horizon;     // the horizon's height on the screen, 0 to 1

// The sky above the horizon at uv.
vec3 sky(vec2 uv)
{
    float h = (uv.y - horizon) / (1.0 - horizon);
    vec3 colour = mix(vec3(0.10, 0.13, 0.28), vec3(0.015, 0.02, 0.07), sqrt(h));
    colour += glow * vec3(0.45, 0.22, 0.12) * exp(-h * 7.0);
    float light = 0.0;
    for (int i = 0; i < 3; i++) {
        float fi = float(i);
        float height = 0.45 + 0.13 * fi + 0.06 * sin(uv.x * (5.0 + fi * 2.7) + time * (0.35 + 0.2 * fi));
        float d = (h - height) * 9.0;
        float rays = 0.65 + 0.35 * sin(uv.x * 61.0 + time * 1.1 + fi * 2.0);
        light += exp(-d * d) * rays * (h > height ? 1.0 : 0.55);
    }
    colour += aurora * light * mix(vec3(0.05, 0.55, 0.32), vec3(0.35, 0.15, 0.55), h);
    float halo = length((uv - moon) * vec2(1.78, 1.0));
    colour += vec3(0.22, 0.24, 0.3) * exp(-halo * 9.0);
    return colour;
}

// The sea below the horizon at uv.
vec3 sea(vec2 uv)
{
    float depth = (horizon - uv.y) / horizon;
    vec3 colour = mix(vec3(0.05, 0.08, 0.16), vec3(0.01, 0.02, 0.05), sqrt(depth));
    float ripple = sin(uv.y * 260.0 / (0.15 + depth) + sin(uv.x * 23.0 + time) * 2.0 + time * 1.6);
    // The band under uv.x, picked by a loop: browsers index arrays only by loop counters.
    int index = int(clamp(uv.x * 16.0, 0.0, 15.0));
    float band = 0.0;
    for (int i = 0; i < 16; i++) {
        band = i == index ? bands[i] : band;
    }
    colour += vec3(0.08, 0.14, 0.2) * smoothstep(0.6, 1.0, ripple) * (0.3 + 0.7 * band) * (1.0 - depth);
    float column = exp(-pow((uv.x - moon.x) * (9.0 + 30.0 * depth), 2.0));
    colour += vec3(0.75, 0.72, 0.6) * column * smoothstep(0.2, 0.9, ripple) * (0.4 + 0.6 * (1.0 - depth));
    colour += glow * vec3(0.3, 0.15, 0.08) * exp(-depth * 12.0);
    return colour;
}

void main()
{
    vec2 uv = gl_TexCoord[0].st;
    vec3 colour = uv.y > horizon ? sky(uv) : sea(uv);
    gl_FragColor = vec4(colour, 1.0) * gl_Color;
}
