// Meshes, drawn instanced: one model matrix, colour, texture offset and scale, and heat an
// instance; the vertex colour multiplies the instance's.
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iColour;
layout(location = 8) in vec4 iUvTransform;
layout(location = 9) in vec4 aColour;
layout(location = 10) in vec4 iHeat;

uniform mat4 uViewProjection;
uniform vec3 uCameraPosition;
// World to the sun's shadow map: texture coordinates in xy, depth in z, all 0..1.
uniform mat4 uShadowMatrix;

out vec3 vNormal;
out vec2 vUv;
out vec4 vColour;
out float vDistance;
out vec4 vShadow;
out float vHeat;
out vec3 vWorld;

void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    vNormal = mat3(model) * aNormal;
    vUv = aUv * iUvTransform.zw + iUvTransform.xy;
    vColour = iColour * aColour;
    vHeat = iHeat.x;
    vDistance = length(world.xyz - uCameraPosition);
    vWorld = world.xyz;
    vShadow = uShadowMatrix * world;
    gl_Position = uViewProjection * world;
}
