// Draws QuilloLLK's application icon and writes it as a .ico file: one image,
// 48 x 48 pixels at 32 bits per pixel (BGRA with alpha, plus the AND mask that
// older readers want). Two matching tiles on a blue rounded square, joined by
// a path with two turns, the way the game links a pair.
//
//   g++ -std=c++20 -O2 tools/make-icon.cpp -o /tmp/make-icon && /tmp/make-icon ui/QuilloLLK.ico
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int Size = 48;
constexpr int Samples = 4;  // per axis, for smooth edges

struct Colour {
    double r, g, b, a;
};

// Distance-style tests in icon pixels; (x, y) from the top-left corner.
bool InRoundedRect(double x, double y, double left, double top, double right, double bottom, double radius) {
    const double cx = std::clamp(x, left + radius, right - radius);
    const double cy = std::clamp(y, top + radius, bottom - radius);
    return x >= left && x <= right && y >= top && y <= bottom &&
           (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
}

bool OnSegment(double x, double y, double x0, double y0, double x1, double y1, double halfWidth) {
    const double dx = x1 - x0, dy = y1 - y0;
    const double t = std::clamp(((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    const double px = x0 + t * dx - x, py = y0 + t * dy - y;
    return px * px + py * py <= halfWidth * halfWidth;
}

Colour Over(Colour top, Colour under) {
    const double a = top.a + under.a * (1 - top.a);
    if (a == 0)
        return {0, 0, 0, 0};
    auto mix = [&](double t, double u) { return (t * top.a + u * under.a * (1 - top.a)) / a; };
    return {mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b), a};
}

// The picture at one sample point.
Colour Sample(double x, double y) {
    Colour c{0, 0, 0, 0};
    // background: a blue rounded square, lighter at the top
    if (InRoundedRect(x, y, 1, 1, 47, 47, 9)) {
        const double t = y / Size;
        c = Over({0.16 + 0.10 * (1 - t), 0.42 + 0.18 * (1 - t), 0.78 + 0.12 * (1 - t), 1}, c);
    }
    // the link: up from the left tile, across, down into the right tile
    const Colour link{1.0, 0.62, 0.10, 1};
    if (OnSegment(x, y, 13, 26, 13, 9, 2.2) || OnSegment(x, y, 13, 9, 35, 9, 2.2) || OnSegment(x, y, 35, 9, 35, 26, 2.2))
        c = Over(link, c);
    // two tiles, each with a shadow, an ivory face and the same red mark
    for (const double left : {4.0, 26.0}) {
        if (InRoundedRect(x, y, left + 1.5, 21.5, left + 19.5, 45.5, 3))
            c = Over({0, 0, 0.15, 0.35}, c);
        if (InRoundedRect(x, y, left, 20, left + 18, 44, 3))
            c = Over({0.99, 0.96, 0.86, 1}, c);
        if (InRoundedRect(x, y, left, 40, left + 18, 44, 3) && y > 40)
            c = Over({0.80, 0.70, 0.50, 1}, c);
        const double mx = left + 9, my = 30;
        const double d = std::abs(x - mx) + std::abs(y - my);  // a diamond
        if (d <= 6.5)
            c = Over({0.86, 0.12, 0.16, 1}, c);
        if (d <= 2.5)
            c = Over({0.99, 0.96, 0.86, 1}, c);
    }
    return c;
}

void PutLE(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-icon OUTPUT.ico\n");
        return 2;
    }
    // BGRA rows, bottom row first, as a .ico stores them.
    std::vector<std::uint8_t> pixels;
    std::vector<std::uint8_t> mask;  // 1 = transparent; rows padded to 32 bits
    for (int row = Size - 1; row >= 0; --row) {
        std::uint8_t maskRow[8] = {};
        for (int column = 0; column < Size; ++column) {
            Colour sum{0, 0, 0, 0};
            for (int sy = 0; sy < Samples; ++sy)
                for (int sx = 0; sx < Samples; ++sx) {
                    const Colour s = Sample(column + (sx + 0.5) / Samples, row + (sy + 0.5) / Samples);
                    sum = {sum.r + s.r * s.a, sum.g + s.g * s.a, sum.b + s.b * s.a, sum.a + s.a};
                }
            const double alpha = sum.a / (Samples * Samples);
            auto channel = [&](double premultiplied) {
                return static_cast<std::uint8_t>(sum.a > 0 ? std::lround(255 * premultiplied / sum.a) : 0);
            };
            pixels.push_back(channel(sum.b));
            pixels.push_back(channel(sum.g));
            pixels.push_back(channel(sum.r));
            pixels.push_back(static_cast<std::uint8_t>(std::lround(255 * alpha)));
            if (alpha < 0.5)
                maskRow[column / 8] = static_cast<std::uint8_t>(maskRow[column / 8] | (0x80 >> (column % 8)));
        }
        mask.insert(mask.end(), maskRow, maskRow + 8);
    }

    std::vector<std::uint8_t> image;
    PutLE(image, 40, 4);                 // BITMAPINFOHEADER size
    PutLE(image, Size, 4);               // width
    PutLE(image, 2 * Size, 4);           // height: colour rows and mask rows
    PutLE(image, 1, 2);                  // planes
    PutLE(image, 32, 2);                 // bits per pixel
    PutLE(image, 0, 4);                  // no compression
    PutLE(image, static_cast<std::uint32_t>(pixels.size() + mask.size()), 4);
    PutLE(image, 0, 4), PutLE(image, 0, 4), PutLE(image, 0, 4), PutLE(image, 0, 4);
    image.insert(image.end(), pixels.begin(), pixels.end());
    image.insert(image.end(), mask.begin(), mask.end());

    std::vector<std::uint8_t> file;
    PutLE(file, 0, 2), PutLE(file, 1, 2), PutLE(file, 1, 2);  // an icon file with one image
    file.push_back(Size), file.push_back(Size), file.push_back(0), file.push_back(0);
    PutLE(file, 1, 2), PutLE(file, 32, 2);
    PutLE(file, static_cast<std::uint32_t>(image.size()), 4);
    PutLE(file, 6 + 16, 4);  // the image follows the directory
    file.insert(file.end(), image.begin(), image.end());

    std::FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr || std::fwrite(file.data(), 1, file.size(), out) != file.size() || std::fclose(out) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
