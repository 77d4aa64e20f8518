// output: dual_depth
// Empties a two-channel depth texture: (-1, -1) loses every maximum against (-depth, depth).
void main()
{
    gl_FragData[0] = vec4(-1.0, -1.0, 0.0, 0.0);
}
