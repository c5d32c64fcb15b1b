// Thermal vision, second pass: a blur of "_BlurAmount" (0: none), reaching "_Dimensions" of a
// few pixels across and up.
in vec2 vUv;

uniform sampler2D uSource;
uniform vec2 uTexel;
uniform vec4 _Dimensions;
uniform float _BlurAmount;

out vec4 fragColour;

void main() {
    // Nine taps between texels, where linear filtering averages four each.
    vec2 reach = _Dimensions.xy * uTexel * 4.0;
    vec3 sum = vec3(0.0);
    for (int x = -1; x <= 1; ++x) {
        for (int y = -1; y <= 1; ++y) {
            sum += texture(uSource, vUv + vec2(float(x), float(y)) * reach).rgb;
        }
    }
    vec3 sharp = texture(uSource, vUv).rgb;
    fragColour = vec4(mix(sharp, sum / 9.0, clamp(_BlurAmount, 0.0, 1.0)), 1.0);
}
