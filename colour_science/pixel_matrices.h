#pragma once
// Changing one RGB pixel on the CPU through 3 x 3 colour matrices: a hue rotation that keeps
// luma, a saturation change and a lightness gain weighted by a reference colour (Rec.709 luma
// weights). The curve editors use them to preview and to search for a colour change.
//
// A matrix is nine doubles stored row by row (element (row, column) at 3 * row + column).
// Pixels are row vectors: p' = p x M. Builders post-multiply (m = m x B), so a chain of builders
// applies to a pixel in the order in which they were called. Pixel functions clamp every channel
// of their result to [0, 1].

namespace colorscience {

// m = identity
void identmat(double* m);

// c = b x a; c may be the same array as a or b.
void matrixmult(const double* a, const double* b, double* c);

// (tx, ty, tz) = (x, y, z) x m
void xformpnt(const double* m, double x, double y, double z, double* tx, double* ty, double* tz);

// Rotations about the x, y and z axes by the angle whose sine is rs and cosine rc.
void xrotatemat(double* m, double rs, double rc);
void yrotatemat(double* m, double rs, double rc);
void zrotatemat(double* m, double rs, double rc);

// Shear that adds dx * x + dy * y to z (so the plane z = -(dx x + dy y) becomes z = 0).
void zshearmat(double* m, double dx, double dy);

// Saturation s about the luma axis: 1 leaves a colour, 0 makes it grey of the same luma.
void saturatemat(double* m, double s);

// Hue rotation by angle radians about the grey axis, keeping luma.
void huerotatemat(double* m, double angle);

// rgb = clamp(rgb x S(s))
void saturatePixel(double* rgb, double s);

// rgb = clamp(rgb x H(angle)), angle in radians
void rotatePixel(double* rgb, double angle);

// Lightness gain (1 is neutral) weighted by how saturated and how mid-light the reference colour
// is, with the saturation lost or gained by the scaling given back.
void gainPixel(double* rgb, const double* reference, double gain);

}  // namespace colorscience
