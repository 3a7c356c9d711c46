/*
 * Turns a vertex and a fragment body into a linked GL program, and keeps linked programs on disk
 * so that a later run can skip the compile. build() first tries the cache file, if a folder is set
 * and the driver offers binary formats; on a miss it compiles, links and stores the result. A
 * stale or damaged file, or one the driver refuses, counts as a miss and not as an error. The
 * folder is shared by all shaders, so set it before the builds that should use it. Building and
 * destroying a program need a current GL context.
 */
#include "engine/render/GlShader.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <vector>

namespace eng {

namespace {

// Empty means no caching. The function-local static exists from its first use, so the folder can
// be set at any point of start-up.
std::string& cacheDir() {
  static std::string dir;
  return dir;
}

// The cast keeps bytes above 127 from being sign-extended; the product wraps modulo 2^64. Cache
// files hold these hashes, so a change here turns existing files into misses.
uint64_t fnv1a(const char* p, size_t n) {
  uint64_t h = 1469598103934665603ull;
  for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<unsigned char>(p[i])) * 1099511628211ull;
  return h;
}

// Padded to 16 digits plus the terminator: 255 gives "00000000000000ff".
std::string hex(uint64_t h) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}

// The driver that would read a program binary, and the source it came from.
std::string programKey(const std::string& vs, const std::string& fs) {
  auto str = [](GLenum e) {
    // glGetString returns null on an error, and a std::string must not be built from null.
    const GLubyte* s = glGetString(e);
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
  };
  std::string all = str(GL_VENDOR) + "\n" + str(GL_RENDERER) + "\n" + str(GL_VERSION) + "\n" + vs + "\n" + fs;
  return hex(fnv1a(all.data(), all.size())) + " " + std::to_string(all.size());
}

// The second line of a cache file: the binary's format, length and hash, so
// a file cut short or changed is never handed to the driver.
std::string binaryLine(GLenum format, const char* data, size_t n) {
  return std::to_string(format) + " " + std::to_string(n) + " " + hex(fnv1a(data, n));
}

bool driverOffersBinaries() {
  // A query that fails leaves this at 0, which turns caching off.
  GLint formats = 0;
  glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
  return formats > 0;
}

}  // namespace

void GlShader::setBinaryCacheDir(std::string dir) { cacheDir() = std::move(dir); }

// NAME.program: "furrow-program <key>\n<format> <length> <hash>\n" and the
// binary. Anything else (another driver's or source's file, a damaged or
// cut file) is not read: the program is compiled and the file replaced.
GLuint GlShader::loadCached(const std::string& file, const std::string& key) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return 0;
  std::string line, fmt;
  if (!std::getline(in, line) || line != "furrow-program " + key || !std::getline(in, fmt)) return 0;
  GLenum format = 0;
  try {
    // stoul stops at the first space, so "12 300 ..." gives 12; the rest of the line is checked by
    // the comparison below.
    format = static_cast<GLenum>(std::stoul(fmt));
  } catch (const std::exception&) {
    return 0;
  }
  std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (data.empty() || data.size() > static_cast<size_t>(std::numeric_limits<GLsizei>::max()) ||
      fmt != binaryLine(format, data.data(), data.size()))
    return 0;
  GLuint prog = glCreateProgram();
  glProgramBinary(prog, format, data.data(), static_cast<GLsizei>(data.size()));
  GLint ok = 0;
  // The driver may refuse a binary even when the key and hash match; the link status tells.
  glGetProgramiv(prog, GL_LINK_STATUS, &ok);
  if (!ok) {
    glDeleteProgram(prog);
    return 0;
  }
  return prog;
}

void GlShader::storeCached(GLuint prog, const std::string& file, const std::string& key) {
  GLint len = 0;
  glGetProgramiv(prog, GL_PROGRAM_BINARY_LENGTH, &len);
  if (len <= 0) return;
  std::vector<char> data(static_cast<size_t>(len));
  GLenum format = 0;
  GLsizei got = 0;
  glGetProgramBinary(prog, len, &got, &format, data.data());
  if (got <= 0) return;
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
  // Written beside the target and renamed once closed, so a write that fails leaves the old file
  // in place.
  std::string tmp = file + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << "furrow-program " << key << "\n" << binaryLine(format, data.data(), static_cast<size_t>(got)) << "\n";
    out.write(data.data(), got);
    if (!out) {
      out.close();
      std::filesystem::remove(tmp, ec);
      return;  // not kept: the next run compiles it again
    }
  }
  std::filesystem::rename(tmp, file, ec);
  if (ec) std::filesystem::remove(tmp, ec);
}

GlShader::~GlShader() {
  if (program_) glDeleteProgram(program_);
}

static GLuint compile(GLenum type, const std::string& src, std::string& err) {
  GLuint s = glCreateShader(type);
  const char* p = src.c_str();
  glShaderSource(s, 1, &p, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    // The extra zero byte keeps the text terminated even when the log length is 0.
    std::vector<char> log(static_cast<size_t>(len) + 1);
    glGetShaderInfoLog(s, len, nullptr, log.data());
    err = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// On failure program_ keeps the last program that linked, and error() text starts with the name.
// The bodies must not carry their own #version, as the header supplies it.
bool GlShader::build(const std::string& name, const char* vertexBody, const char* fragmentBody, bool es) {
  std::string head = es ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
  fromCache_ = false;
  std::string cacheFile, key;
  if (!cacheDir().empty() && driverOffersBinaries()) {
    std::string safe;
    // "sky box" becomes "sky_box.program". Names that differ only in such characters share one
    // file; the key keeps one from loading the other's program.
    for (char c : name) safe += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    cacheFile = (std::filesystem::path(cacheDir()) / (safe + ".program")).string();
    key = programKey(head + vertexBody, head + fragmentBody);
    if (GLuint prog = loadCached(cacheFile, key)) {
      if (program_) glDeleteProgram(program_);
      program_ = prog;
      error_.clear();
      fromCache_ = true;
      return true;
    }
  }
  GLuint vs = compile(GL_VERTEX_SHADER, head + vertexBody, error_);
  if (!vs) {
    error_ = name + ": " + error_;
    return false;
  }
  GLuint fs = compile(GL_FRAGMENT_SHADER, head + fragmentBody, error_);
  if (!fs) {
    glDeleteShader(vs);
    error_ = name + ": " + error_;
    return false;
  }
  GLuint prog = glCreateProgram();
  glAttachShader(prog, vs);
  glAttachShader(prog, fs);
  // The hint takes effect at the next link, so it has to come before glLinkProgram.
  if (!cacheFile.empty()) glProgramParameteri(prog, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
  glLinkProgram(prog);
  // Attached shaders are only marked here; GL frees them together with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(prog, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetProgramiv(prog, GL_INFO_LOG_LENGTH, &len);
    std::vector<char> log(static_cast<size_t>(len) + 1);
    glGetProgramInfoLog(prog, len, nullptr, log.data());
    error_ = name + ": link: " + log.data();
    glDeleteProgram(prog);
    return false;
  }
  if (!cacheFile.empty()) storeCached(prog, cacheFile, key);
  if (program_) glDeleteProgram(program_);
  program_ = prog;
  error_.clear();
  return true;
}

}  // namespace eng
