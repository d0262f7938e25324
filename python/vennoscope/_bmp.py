"""The pixels of the program's BMP pictures, as numpy arrays."""

import struct

import numpy as np


def bmp_indices(data):
    """The palette index of every pixel of an uncompressed 1-, 4- or 8-bit
    BMP (the depths the program writes), rows from the top, as uint8."""
    if data[:2] != b"BM" or len(data) < 54:
        raise ValueError("not a BMP picture")
    offset, = struct.unpack_from("<I", data, 10)
    width, height, _, bits, compression = struct.unpack_from("<iiHHI", data, 18)
    if bits not in (1, 4, 8) or compression != 0:
        raise ValueError(f"a BMP of {bits} bits, compression {compression}, is not one of ours")
    rows = abs(height)
    stride = (width * bits + 31) // 32 * 4
    packed = np.frombuffer(data, np.uint8, stride * rows, offset).reshape(rows, stride)
    if bits == 8:
        pixels = packed[:, :width]
    else:
        pixels = np.unpackbits(packed, axis=1).reshape(rows, -1, bits)
        weights = (1 << np.arange(bits - 1, -1, -1)).astype(np.uint8)
        pixels = (pixels * weights).sum(axis=2, dtype=np.uint8)[:, :width]
    # A positive height stores the bottom row first.
    return np.ascontiguousarray(pixels[::-1] if height > 0 else pixels)
