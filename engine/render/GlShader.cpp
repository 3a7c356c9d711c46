#include "engine/render/GlShader.h"

#include <vector>

namespace eng {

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
    std::vector<char> log(static_cast<size_t>(len) + 1);
    glGetShaderInfoLog(s, len, nullptr, log.data());
    err = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
    glDeleteShader(s);
    return 0;
  }
  return s;
}

bool GlShader::build(const std::string& name, const char* vertexBody, const char* fragmentBody, bool es) {
  std::string head = es ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                        : "#version 330 core\n";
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
  glLinkProgram(prog);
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
  if (program_) glDeleteProgram(program_);
  program_ = prog;
  error_.clear();
  return true;
}

}  // namespace eng
