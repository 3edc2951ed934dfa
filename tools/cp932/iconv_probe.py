"""Thin ctypes wrapper around the C library's iconv, one character at a time.

The table generator needs to ask the converter about single characters and
learn exactly which ones it rejects; the iconv command line stops or skips
unpredictably on the first bad sequence, so the library is called directly.
"""
import ctypes
import ctypes.util

_libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
_libc.iconv_open.restype = ctypes.c_void_p
_libc.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
_libc.iconv.restype = ctypes.c_size_t
_libc.iconv.argtypes = [ctypes.c_void_p,
                        ctypes.POINTER(ctypes.c_char_p), ctypes.POINTER(ctypes.c_size_t),
                        ctypes.POINTER(ctypes.c_char_p), ctypes.POINTER(ctypes.c_size_t)]
_libc.iconv_close.argtypes = [ctypes.c_void_p]

_ICONV_ERROR = ctypes.c_size_t(-1).value


class Converter:
    def __init__(self, to_code, from_code):
        self._cd = _libc.iconv_open(to_code.encode(), from_code.encode())
        if self._cd in (None, _ICONV_ERROR):
            raise OSError("iconv_open(%s, %s) failed" % (to_code, from_code))

    def convert(self, data):
        """Converts one complete input; None when the converter rejects any of it."""
        _libc.iconv(self._cd, None, None, None, None)  # reset shift state
        in_buf = ctypes.create_string_buffer(data, len(data))
        out_buf = ctypes.create_string_buffer(16)
        in_ptr = ctypes.c_char_p(ctypes.addressof(in_buf))
        out_ptr = ctypes.c_char_p(ctypes.addressof(out_buf))
        in_left = ctypes.c_size_t(len(data))
        out_left = ctypes.c_size_t(16)
        result = _libc.iconv(self._cd, ctypes.byref(in_ptr), ctypes.byref(in_left),
                             ctypes.byref(out_ptr), ctypes.byref(out_left))
        if result == _ICONV_ERROR or in_left.value != 0:
            return None
        # A converter that substitutes (counts irreversible conversions) is not a mapping.
        if result != 0:
            return None
        return out_buf.raw[:16 - out_left.value]

    def close(self):
        _libc.iconv_close(self._cd)
