// A linked GLSL program. Shader bodies are written once in the subset that
// both GLSL 3.30 core and GLSL ES 3.00 accept; the version line is chosen
// for the context at compile time.
#pragma once
#include <string>

#include "engine/platform/GlApi.h"

namespace eng {

class GlShader {
 public:
  GlShader() = default;
  ~GlShader();
  GlShader(const GlShader&) = delete;
  GlShader& operator=(const GlShader&) = delete;

  // Compiles and links; on failure returns false and error() says why.
  // es chooses "#version 300 es"; otherwise "#version 330 core".
  bool build(const std::string& name, const char* vertexBody, const char* fragmentBody, bool es);
  bool build(const std::string& name, const char* vertexBody, const char* fragmentBody) {
    return build(name, vertexBody, fragmentBody, !glIsDesktop());
  }
  const std::string& error() const { return error_; }
  // Where linked programs are kept between runs (a folder; empty keeps
  // none). A program is read back instead of compiled when the driver
  // offers program binaries and the file was written by the same driver
  // (vendor, renderer, version) from the same source; any other file is
  // compiled again and replaced.
  static void setBinaryCacheDir(std::string dir);
  // Whether the last build came from the cache (for tests and benchmarks).
  bool fromCache() const { return fromCache_; }
  GLuint id() const { return program_; }
  void use() const { glUseProgram(program_); }
  GLint uniform(const char* name) const { return glGetUniformLocation(program_, name); }

 private:
  GLuint loadCached(const std::string& file, const std::string& key);
  void storeCached(GLuint prog, const std::string& file, const std::string& key);

  GLuint program_ = 0;
  std::string error_;
  bool fromCache_ = false;
};

}  // namespace eng
