// Writes the page's reader of the core's replies (core_wire.js) and the
// header that gives the core the same fingerprint of the wire's fields
// (core_wire.h), at build time; or prints the fingerprint.
//   wire_reader <core_wire.js> <core_wire.h>
//   wire_reader --fingerprint
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "web/wire.h"

namespace {

bool Write(const char* name, const std::string& text) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) std::cerr << "wire_reader: cannot write " << name << "\n";
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--fingerprint") {
    std::cout << kestrin::WireFingerprint() << "\n";
    return 0;
  }
  if (argc != 3) {
    std::cerr << "usage: wire_reader <core_wire.js> <core_wire.h> | --fingerprint\n";
    return 2;
  }
  const std::string header = "// Made by wire_reader from the fields of web/wire.cpp, as core_wire.js.\n"
                             "#pragma once\n#define KESTRIN_WIRE_FINGERPRINT " +
                             std::to_string(kestrin::WireFingerprint()) + "u\n";
  return Write(argv[1], kestrin::WireReader()) && Write(argv[2], header) ? 0 : 1;
}
