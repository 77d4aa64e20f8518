// output: color
// Lays the accumulated, premultiplied front layers over the target.
varying vec2 targetCoordinate;
uniform sampler2D ColorTexture_ps;

void main()
{
    gl_FragData[0] = texture2D(ColorTexture_ps, targetCoordinate);
}
