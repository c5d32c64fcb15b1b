// Flat or Lambert-lit colour times the main texture, the sun's light shadowed where the shadow
// map says something nearer the sun stands in its way, then distance fog. An opaque mesh's alpha
// is its heat, for the thermal view; a transparent one's is its colour's, to blend by.
in vec3 vNormal;
in vec2 vUv;
in vec4 vColour;
in float vDistance;
in vec4 vShadow;
in float vHeat;
in vec3 vWorld;

uniform sampler2D uTexture;
// 1: lit by the directional light and the ambient light; 0: flat.
uniform float uLit;
// Towards the light, normalised.
uniform vec3 uLightDirection;
uniform vec3 uLightColour;
uniform vec3 uAmbient;
// 1: the shadow map holds this view's shadows; 0: nothing is shadowed.
uniform float uShadows;
uniform highp sampler2DShadow uShadowMap;
// One texel of the shadow map, in texture coordinates.
uniform float uShadowTexel;
// 1: a "terrain" material, coloured by height and slope: its own colour low down, towards
// uTerrainHigh at uTerrainHeight above the world's zero and over, and uTerrainRock on steep slopes.
uniform float uTerrain;
uniform float uTerrainHeight;
uniform vec3 uTerrainHigh;
uniform vec3 uTerrainRock;
uniform vec3 uFogColour;
// Start and end distances; no fog when the end is not beyond the start.
uniform vec2 uFog;
// 1: a transparent batch, blended by its alpha; 0: opaque, its alpha the heat. A uniform, not the
// interpolated colour's alpha, which a rasteriser may bring a hair under 1 across an opaque face.
uniform float uTransparent;

out vec4 fragColour;

// The share of the sun's light that reaches this point: four taps, so shadow edges are soft.
float sunlight() {
    vec3 p = vShadow.xyz / vShadow.w;
    if (uShadows < 0.5 || p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) {
        return 1.0;
    }
    float d = 0.5 * uShadowTexel;
    float lit = texture(uShadowMap, vec3(p.x - d, p.y - d, p.z));
    lit += texture(uShadowMap, vec3(p.x + d, p.y - d, p.z));
    lit += texture(uShadowMap, vec3(p.x - d, p.y + d, p.z));
    lit += texture(uShadowMap, vec3(p.x + d, p.y + d, p.z));
    return 0.25 * lit;
}

void main() {
    vec4 texel = texture(uTexture, vUv);
    vec4 base = vColour * texel;
    if (uTerrain > 0.5) {
        float high = clamp(vWorld.y / max(uTerrainHeight, 0.001), 0.0, 1.0);
        float steep = smoothstep(0.12, 0.4, 1.0 - normalize(vNormal).y);
        vec3 ground = mix(base.rgb, uTerrainHigh * texel.rgb, high);
        base.rgb = mix(ground, uTerrainRock * texel.rgb, steep);
    }
    vec3 colour = base.rgb;
    if (uLit > 0.5) {
        float diffuse = max(dot(normalize(vNormal), uLightDirection), 0.0);
        colour = base.rgb * (uAmbient + uLightColour * diffuse * sunlight());
    }
    float fog = 0.0;
    if (uFog.y > uFog.x) {
        fog = clamp((vDistance - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
    }
    fragColour = vec4(mix(colour, uFogColour, fog), uTransparent > 0.5 ? base.a : vHeat);
}
