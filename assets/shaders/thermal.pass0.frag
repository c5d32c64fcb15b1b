// Thermal vision, first pass: the heat the camera's picture holds in its alpha (each opaque
// mesh's material "_Heat", the sky's 0), with a little of its brightness so that cold things
// still show their shapes, shown in an iron palette from cold black through blue, magenta and
// red to hot yellow and white. "_HotLight" raises every heat; "_Rnd" moves the sensor noise each
// frame.
in vec2 vUv;

uniform sampler2D uSource;
uniform vec4 _Rnd;
uniform float _HotLight;

out vec4 fragColour;

vec3 palette(float t) {
    vec3 c0 = vec3(0.0, 0.0, 0.05);
    vec3 c1 = vec3(0.15, 0.0, 0.55);
    vec3 c2 = vec3(0.75, 0.05, 0.45);
    vec3 c3 = vec3(1.0, 0.45, 0.0);
    vec3 c4 = vec3(1.0, 1.0, 0.75);
    if (t < 0.25) {
        return mix(c0, c1, t * 4.0);
    }
    if (t < 0.5) {
        return mix(c1, c2, (t - 0.25) * 4.0);
    }
    if (t < 0.75) {
        return mix(c2, c3, (t - 0.5) * 4.0);
    }
    return mix(c3, c4, (t - 0.75) * 4.0);
}

void main() {
    vec4 source = texture(uSource, vUv);
    float heat = 0.8 * source.a + 0.25 * dot(source.rgb, vec3(0.299, 0.587, 0.114));
    float noise = fract(sin(dot(vUv + _Rnd.xy, vec2(12.9898, 78.233))) * 43758.5453);
    heat = clamp(heat + _HotLight * heat + (noise - 0.5) * 0.06, 0.0, 1.0);
    fragColour = vec4(palette(heat), 1.0);
}
