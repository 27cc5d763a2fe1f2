// Listing and decoding the generated recognition pictures with their truth.
#pragma once

#include <QImage>
#include <QString>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ocr_truth.h"

struct PictureFile {
    std::string image, truth;
};

// Every picture in dir (png or jpg) that has a truth file beside it, by name.
inline std::vector<PictureFile> list_pictures(const std::string& dir) {
    std::vector<PictureFile> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
        const auto ext = e.path().extension().string();
        if (ext != ".png" && ext != ".jpg") continue;
        auto t = e.path();
        t.replace_extension(".json");
        if (std::filesystem::exists(t)) out.push_back({e.path().string(), t.string()});
    }
    std::sort(out.begin(), out.end(), [](const PictureFile& a, const PictureFile& b) { return a.image < b.image; });
    return out;
}

// RGBA bytes, 4 per pixel.
inline bool load_rgba(const std::string& path, std::vector<uint8_t>& px, int& w, int& h) {
    QImage img(QString::fromStdString(path));
    if (img.isNull()) return false;
    img = img.convertToFormat(QImage::Format_RGBA8888);
    w = img.width();
    h = img.height();
    px.resize(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y) std::copy_n(img.constScanLine(y), size_t(w) * 4, px.begin() + std::ptrdiff_t(y) * w * 4);
    return true;
}
