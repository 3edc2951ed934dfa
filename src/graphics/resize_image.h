#pragma once

// Scales an image of `num_cells` animation cells side by side so that no
// output pixel mixes two cells. Shrinking first box-averages the source
// (sw/dw x sh/dh pixels per output pixel, inside one cell) into `tmp`, then
// every output pixel is sampled bilinearly in eighths of a pixel; the four
// corner pixels of every cell are copied unfiltered from the source.
//
// Strides are in bytes, bpp is bytes per pixel (channels are filtered byte by
// byte). `tmp` must hold sh rows of tmp_stride bytes; it is only written when
// the image shrinks and bpp >= 3. The bytes of a destination row beyond
// dw * bpp (up to dst_stride) are set to 0. Calls share no state: any
// thread may resize into buffers of its own.
void resizeImage(unsigned char* dst, int dw, int dh, int dst_stride, const unsigned char* src,
                 int sw, int sh, int src_stride, int bpp, unsigned char* tmp, int tmp_stride,
                 int num_cells);
