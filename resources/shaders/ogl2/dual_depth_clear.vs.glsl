// Full-target quad: the positions are already in clip space; the texture coordinate spans the target.
attribute vec3 position0;
varying vec2 targetCoordinate;

void main()
{
    gl_Position = vec4(position0.xy, 0.0, 1.0);
    targetCoordinate = position0.xy * 0.5 + 0.5;
}
