// The font atlas holds coverage: glyphs, and a solid corner for plain shapes. A sprite's picture
// is tinted by the vertex colour.
in vec2 vUv;
in vec4 vColour;

uniform sampler2D uTexture;
uniform int uPicture;

out vec4 fragColour;

void main() {
    vec4 texel = texture(uTexture, vUv);
    fragColour = uPicture != 0 ? vColour * texel : vec4(vColour.rgb, vColour.a * texel.r);
}
