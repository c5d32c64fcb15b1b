// A day or night sky: zenith to horizon to ground by the view direction's height, with stars at
// night, and the sun's (or the moon's) disc where the light comes from. The sky is cold: its
// alpha, the thermal view's heat, is 0.
in vec2 vUv;

uniform mat4 uInverseViewProjection;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform float uStars;
// Towards the light, normalised; its colour; the cosine of the disc's angular radius.
uniform vec3 uSunTowards;
uniform vec3 uSunColour;
uniform float uSunSize;

out vec4 fragColour;

float hash(vec3 p) {
    return fract(sin(dot(p, vec3(12.9898, 78.233, 37.719))) * 43758.5453);
}

void main() {
    vec4 near = uInverseViewProjection * vec4(vUv * 2.0 - 1.0, -1.0, 1.0);
    vec4 far = uInverseViewProjection * vec4(vUv * 2.0 - 1.0, 1.0, 1.0);
    vec3 direction = normalize(far.xyz / far.w - near.xyz / near.w);
    float h = direction.y;
    vec3 colour = h >= 0.0 ? mix(uHorizon, uZenith, sqrt(h)) : mix(uHorizon, uGround, sqrt(-h));
    if (uStars > 0.5 && h > 0.05) {
        vec3 cell = floor(direction * 300.0);
        float star = step(0.9975, hash(cell));
        colour += vec3(star * h);
    }
    float facing = dot(direction, uSunTowards);
    float disc = smoothstep(uSunSize, uSunSize + 0.0002, facing);
    float glow = uStars > 0.5 ? 0.0 : pow(max(facing, 0.0), 64.0) * 0.35;
    colour += (disc * 1.5 + glow) * uSunColour;
    fragColour = vec4(colour, 0.0);
}
