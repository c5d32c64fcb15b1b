// Particles: quads that face the camera, one an instance (centre and size, colour).
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iCentreSize;
layout(location = 2) in vec4 iColour;

uniform mat4 uViewProjection;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;

out vec2 vCorner;
out vec4 vColour;

void main() {
    vec3 world = iCentreSize.xyz + (uCameraRight * aCorner.x + uCameraUp * aCorner.y) * iCentreSize.w;
    vCorner = aCorner;
    vColour = iColour;
    gl_Position = uViewProjection * vec4(world, 1.0);
}
