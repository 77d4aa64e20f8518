// output: color
// Lays the peeled back layer over the target (alpha blending is set by the pass).
varying vec2 targetCoordinate;
uniform sampler2D BackColorTexture_ps;

void main()
{
    gl_FragData[0] = texture2D(BackColorTexture_ps, targetCoordinate);
}
