#pragma once
// Shared by the image and drawing tests: scratch folders, a current-folder
// guard and generated images of four coloured quadrants.
#include <unistd.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace qmtest {

// Quadrants as seen on screen: red top left, green top right, blue bottom
// left, yellow bottom right.
inline constexpr uint32_t kQuadTL = 0xFFFF0000u, kQuadTR = 0xFF00FF00u, kQuadBL = 0xFF0000FFu,
                          kQuadBR = 0xFFFFFF00u;

inline QImage QuadImage(int w, int h) {
  QImage img(w, h, QImage::Format_ARGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool right = x >= w / 2, bottom = y >= h / 2;
      img.setPixel(x, y, bottom ? (right ? kQuadBR : kQuadBL) : (right ? kQuadTR : kQuadTL));
    }
  return img;
}

inline std::vector<uint8_t> Encode(const QImage& img, const char* format) {
  QByteArray out;
  QBuffer buf(&out);
  buf.open(QIODevice::WriteOnly);
  QImageWriter w(&buf, format);
  w.write(img);
  return {out.begin(), out.end()};
}

inline void WriteBytes(const std::filesystem::path& p, const std::vector<uint8_t>& b) {
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()),
                                            static_cast<std::streamsize>(b.size()));
}

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A fresh folder under the system's temporary folder, removed at the end.
struct ScratchDir {
  std::filesystem::path path;
  ScratchDir() {
    std::string t = (std::filesystem::temp_directory_path() / "qm-img-XXXXXX").string();
    path = ::mkdtemp(t.data());
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::u16string u16(const std::string& name = {}) const {
    return (name.empty() ? path : path / name).u16string();
  }
};

// Makes a folder the current folder for the length of a scope.
struct CurrentDir {
  std::filesystem::path old = std::filesystem::current_path();
  explicit CurrentDir(const std::filesystem::path& p) { std::filesystem::current_path(p); }
  ~CurrentDir() { std::filesystem::current_path(old); }
};

inline bool FolderEmpty(const std::filesystem::path& p) {
  return std::filesystem::directory_iterator(p) == std::filesystem::directory_iterator();
}

}  // namespace qmtest
