// Depth only: the shadow map keeps no colour.
void main() {
}
