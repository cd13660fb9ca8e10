# SPDX-License-Identifier: MIT
# Writes a C++ file that holds the bytes of a file as an array:
#   cmake -DINPUT=photo.jpg -DOUTPUT=photo.cpp -DNAME=PhotoJpeg -P EmbedFile.cmake
# gives `extern const unsigned char PhotoJpeg[]` and `PhotoJpegSize`. The
# output depends on the bytes alone (Qt's resource compiler also records
# the file's time).
file(READ "${INPUT}" bytes HEX)
string(LENGTH "${bytes}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," array "${bytes}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n    " array "${array}")
file(WRITE "${OUTPUT}.new"
"// Generated from ${NAME}'s file by EmbedFile.cmake; do not edit.
#include <cstddef>

extern const unsigned char ${NAME}[] = {
    ${array}
};
extern const std::size_t ${NAME}Size = ${size};
")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
