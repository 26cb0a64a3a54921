// dxfexport: exports a drawing as a DXF file through its model's DXF export.
//
//   dxfexport IN OUT.dxf [AC1009|AC1015|AC1021]     (AC1015 when left out)
//
// IN is a JWW drawing, a JWS part, a JWC drawing or a JWK symbol. Image
// files the drawing names are copied beside OUT.dxf; the bound images of a
// JWW drawing are unpacked into a private temporary folder for the export
// and removed afterwards. Exit status 0 when the file was written.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/Func_2.h"
#include "core/JwsUnit.h"
#include "core/JwwUnit.h"
#include "dxf/DxfTypes.h"
#include "formats/JwcUnit.h"
#include "formats/JwkUnit.h"

namespace {

int Fail(const char* what, const char* path) {
  std::fprintf(stderr, "dxfexport: %s: %s\n", what, path);
  return 1;
}

template <class Model>
int Export(Model& d, const char* kind, const char* in, const char* out, int32_t ver) {
  if (!d.FileIn(U16(in))) return Fail((std::string("cannot read the ") + kind).c_str(), in);
  d.GetMinMaxZahyo();
  if (!d.FileOutDXF(U16(out), ver)) return Fail("cannot write the DXF file", out);
  return 0;
}

// A JWW drawing with its bound images in a folder of this run only.
int ExportJww(const char* in, const char* out, int32_t ver) {
  TJwwData d;
  std::error_code ec;
  std::string tmpl = (std::filesystem::temp_directory_path(ec) / "dxfexport-XXXXXX").string();
  const char* folder = ::mkdtemp(tmpl.data());
  if (folder) {
    d.BindImageFolder = U16(folder) + u"/";
    d.BindImageExp = d.BindImageExr = true;
  }
  const bool read = d.FileIn(U16(in));
  bool written = false;
  if (read) {
    d.BindImageExplode();
    d.GetMinMaxZahyo();
    written = d.FileOutDXF(U16(out), ver);
  }
  if (folder) {
    d.BindImageDeleteFile();
    std::filesystem::remove_all(folder, ec);
  }
  if (!read) return Fail("cannot read the JWW drawing", in);
  return written ? 0 : Fail("cannot write the DXF file", out);
}

bool ParseVersion(const char* s, int32_t& v) {
  if (std::strcmp(s, "AC1009") == 0) v = kDxfVerAC1009;
  else if (std::strcmp(s, "AC1015") == 0) v = kDxfVerAC1015;
  else if (std::strcmp(s, "AC1021") == 0) v = kDxfVerAC1021;
  else return false;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int32_t ver = kDxfVerAC1015;
  if (argc < 3 || argc > 4 || (argc == 4 && !ParseVersion(argv[3], ver))) {
    std::fprintf(stderr, "usage: dxfexport IN OUT.dxf [AC1009|AC1015|AC1021]\n");
    return 2;
  }
  const std::u16string in = U16(argv[1]);
  // Each model's check tells its own format from the others.
  if (TJwwData().FileCheck(in)) return ExportJww(argv[1], argv[2], ver);
  TJwsData jws;
  if (jws.FileCheck(in)) return Export(jws, "JWS part", argv[1], argv[2], ver);
  TJwcData jwc;
  if (jwc.FileCheck(in)) return Export(jwc, "JWC drawing", argv[1], argv[2], ver);
  TJwkData jwk;
  if (jwk.FileCheck(in)) return Export(jwk, "JWK symbol", argv[1], argv[2], ver);
  return Fail("not a JWW drawing, JWS part, JWC drawing or JWK symbol", argv[1]);
}
