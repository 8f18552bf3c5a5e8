/*
 * Writes an RgbImage to a PNG file and reads one back, turning every failure into a
 * std::runtime_error that names the file. Both directions open the file, create the libpng
 * structs, run the libpng work in helpers that return false on failure, destroy the structs and
 * only then throw. The error text travels through a std::string whose address libpng holds, filled
 * by the error callback or by the header check. Pixels are packed 0xRRGGBB in memory and separate
 * R, G, B bytes in the file.
 */
#include "console/window/png.hpp"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace console {
namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// `what` is the verb for the message, as in "cannot read x.png: ...", with the system's reason at
// the end.
File openFile(const std::filesystem::path& file, const char* mode, const char* what) {
    File f(std::fopen(file.c_str(), mode));
    if (!f) throw std::runtime_error(std::string("cannot ") + what + " " + file.string() + ": " + std::strerror(errno));
    return f;
}

// libpng leaves a failing call by longjmp; the message is kept for the exception thrown after.
void onPngError(png_structp png, png_const_charp message) {
    *static_cast<std::string*>(png_get_error_ptr(png)) = message;
    // An error callback must not return to libpng. The jump lands in whichever setjmp ran last, so
    // each helper sets its own before its first libpng call.
    png_longjmp(png, 1);
}
void onPngWarning(png_structp, png_const_charp) {}

// The libpng calls sit in functions of their own that hold no object with a destructor, so the
// longjmp out of them skips nothing.
bool writeAll(png_structp png, png_infop info, std::FILE* out, const RgbImage& image, png_bytep row) {
    // setjmp gives 0 when first called; after an error control comes back here with 1, and the
    // helper reports failure.
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, out);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const std::uint32_t pixel = image.at(x, y);
            // 0xAA5500 becomes the bytes AA, 55, 00; the casts keep only the low eight bits of
            // each shift.
            row[x * 3] = static_cast<png_byte>(pixel >> 16);
            row[x * 3 + 1] = static_cast<png_byte>(pixel >> 8);
            row[x * 3 + 2] = static_cast<png_byte>(pixel);
        }
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    return true;
}

// What readRows and readPng need from the header to size the buffer and find each row in it.
struct PngShape {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int channels = 0;
};

bool readHeader(png_structp png, png_infop info, std::FILE* in, PngShape& shape, std::string& error) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, in);
    png_read_info(png, info);
    const int type = png_get_color_type(png, info);
    // No libpng conversions are set up, so grey, palette and 16-bit files are refused here. This
    // is not a libpng error, so the message is set by hand.
    if (png_get_bit_depth(png, info) != 8 || (type != PNG_COLOR_TYPE_RGB && type != PNG_COLOR_TYPE_RGB_ALPHA)) {
        error = "not an 8-bit RGB picture";
        return false;
    }
    shape.width = png_get_image_width(png, info);
    shape.height = png_get_image_height(png, info);
    shape.channels = type == PNG_COLOR_TYPE_RGB ? 3 : 4;
    return true;
}

bool readRows(png_structp png, const PngShape& shape, png_bytep rows) {
    // readHeader has returned, and jumping into a finished function is undefined, so the jump
    // point is set anew.
    if (setjmp(png_jmpbuf(png))) return false;
    for (png_uint_32 y = 0; y < shape.height; ++y) {
        // Rows lie end to end without padding. The cast comes first so that the product is
        // computed in size_t and not in 32 bits.
        png_read_row(png, rows + static_cast<std::size_t>(y) * shape.width * shape.channels, nullptr);
    }
    return true;
}

}  // namespace

void writePng(const std::filesystem::path& file, const RgbImage& image) {
    File out = openFile(file, "wb", "write");
    // Declared before the structs because libpng keeps its address for onPngError.
    std::string error;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, onPngError, onPngWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // The row buffer lives here and not in writeAll, where a longjmp would skip its destructor.
    std::vector<png_byte> row(static_cast<std::size_t>(image.width) * 3);
    const bool written = info != nullptr && writeAll(png, info, out.get(), image, row.data());
    // Reached on success and failure alike, before any throw, so the structs are not leaked;
    // libpng accepts null ones here.
    png_destroy_write_struct(&png, &info);
    if (!written)
        throw std::runtime_error("cannot write " + file.string() + ": " + (error.empty() ? "libpng failed" : error));
    // Flushed by hand because FileCloser drops the result of fclose, and a full disk may show only
    // when the buffered bytes go out.
    if (std::fflush(out.get()) != 0)
        throw std::runtime_error("cannot write " + file.string() + ": " + std::strerror(errno));
}

RgbImage readPng(const std::filesystem::path& file) {
    File in = openFile(file, "rb", "read");
    std::string error;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, onPngError, onPngWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    PngShape shape;
    std::vector<png_byte> rows;
    bool read = info != nullptr && readHeader(png, info, in.get(), shape, error);
    if (read) {
        rows.resize(static_cast<std::size_t>(shape.width) * shape.height * shape.channels);
        read = readRows(png, shape, rows.data());
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (!read)
        throw std::runtime_error("cannot read " + file.string() + ": " + (error.empty() ? "libpng failed" : error));
    RgbImage image{static_cast<int>(shape.width), static_cast<int>(shape.height), {}};
    image.pixels.reserve(static_cast<std::size_t>(shape.width) * shape.height);
    for (std::size_t at = 0; at < rows.size(); at += static_cast<std::size_t>(shape.channels)) {
        // The bytes AA, 55, 00 become 0xAA5500. With four channels the loop steps over the alpha
        // byte.
        image.pixels.push_back(static_cast<std::uint32_t>(rows[at]) << 16 |
                               static_cast<std::uint32_t>(rows[at + 1]) << 8 | rows[at + 2]);
    }
    return image;
}

}  // namespace console
