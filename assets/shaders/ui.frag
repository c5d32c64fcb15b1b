// The atlas holds coverage: glyphs, and a solid corner for plain shapes.
in vec2 vUv;
in vec4 vColour;

uniform sampler2D uTexture;

out vec4 fragColour;

void main() {
    fragColour = vec4(vColour.rgb, vColour.a * texture(uTexture, vUv).r);
}
