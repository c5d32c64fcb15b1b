// A soft round spot.
in vec2 vCorner;
in vec4 vColour;

out vec4 fragColour;

void main() {
    float edge = 1.0 - smoothstep(0.2, 1.0, length(vCorner) * 2.0);
    fragColour = vec4(vColour.rgb, vColour.a * edge);
}
