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
#include <cstdlib>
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
  const std::u16string in = U16(argv[1]), out = U16(argv[2]);
  // Each model's check tells its own format from the others.
  TJwwData jww;
  if (jww.FileCheck(in)) {
    std::error_code ec;
    std::string tmpl = (std::filesystem::temp_directory_path(ec) / "dxfexport-XXXXXX").string();
    const char* folder = ::mkdtemp(tmpl.data());
    if (folder) {
      jww.BindImageFolder = U16(folder) + u"/";
      jww.BindImageExp = true;
      jww.BindImageExr = true;
    }
    bool read = jww.FileIn(in), written = false;
    if (read) {
      jww.BindImageExplode();
      jww.GetMinMaxZahyo();
      written = jww.FileOutDXF(out, ver);
    }
    if (folder) {
      jww.BindImageDeleteFile();
      std::filesystem::remove_all(folder, ec);
    }
    if (!read) return Fail("cannot read the JWW drawing", argv[1]);
    if (!written) return Fail("cannot write the DXF file", argv[2]);
    return 0;
  }
  TJwsData jws;
  if (jws.FileCheck(in)) {
    if (!jws.FileIn(in)) return Fail("cannot read the JWS part", argv[1]);
    jws.GetMinMaxZahyo();
    if (!jws.FileOutDXF(out, ver)) return Fail("cannot write the DXF file", argv[2]);
    return 0;
  }
  TJwcData jwc;
  if (jwc.FileCheck(in)) {
    if (!jwc.FileIn(in)) return Fail("cannot read the JWC drawing", argv[1]);
    jwc.GetMinMaxZahyo();
    if (!jwc.FileOutDXF(out, ver)) return Fail("cannot write the DXF file", argv[2]);
    return 0;
  }
  TJwkData jwk;
  if (jwk.FileCheck(in)) {
    if (!jwk.FileIn(in)) return Fail("cannot read the JWK symbol", argv[1]);
    jwk.GetMinMaxZahyo();
    if (!jwk.FileOutDXF(out, ver)) return Fail("cannot write the DXF file", argv[2]);
    return 0;
  }
  return Fail("not a JWW drawing, JWS part, JWC drawing or JWK symbol", argv[1]);
}
