// A plain copy of the source image.
in vec2 vUv;

uniform sampler2D uSource;

out vec4 fragColour;

void main() {
    fragColour = texture(uSource, vUv);
}
