// Flat or Lambert-lit colour times the main texture, then distance fog.
in vec3 vNormal;
in vec2 vUv;
in vec4 vColour;
in float vDistance;

uniform sampler2D uTexture;
// 1: lit by the directional light and the ambient light; 0: flat.
uniform float uLit;
// Towards the light, normalised.
uniform vec3 uLightDirection;
uniform vec3 uLightColour;
uniform vec3 uAmbient;
uniform vec3 uFogColour;
// Start and end distances; no fog when the end is not beyond the start.
uniform vec2 uFog;

out vec4 fragColour;

void main() {
    vec4 base = vColour * texture(uTexture, vUv);
    vec3 colour = base.rgb;
    if (uLit > 0.5) {
        float diffuse = max(dot(normalize(vNormal), uLightDirection), 0.0);
        colour = base.rgb * (uAmbient + uLightColour * diffuse);
    }
    float fog = 0.0;
    if (uFog.y > uFog.x) {
        fog = clamp((vDistance - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
    }
    fragColour = vec4(mix(colour, uFogColour, fog), base.a);
}
