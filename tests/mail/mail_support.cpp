#include "tests/mail/mail_support.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <sstream>

namespace mail_test {

namespace {

std::string quote(const std::string& arg) {
  std::string out = "'";
  for (char c : arg) {
    if (c == '\'') out += "'\\''";
    else out += c;
  }
  return out + "'";
}

}  // namespace

std::string script(const std::string& name) { return std::string(MAIL_TEST_DIR) + "/" + name; }

std::string runPython(const std::vector<std::string>& args) {
  std::string command = quote(MAIL_PYTHON);
  for (const auto& arg : args) command += " " + quote(arg);
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    ADD_FAILURE() << "cannot run " << command;
    return "";
  }
  std::string out;
  char buffer[4096];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
  int status = pclose(pipe);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    ADD_FAILURE() << command << " failed: " << out;
    return "";
  }
  return out;
}

std::string hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::string unhex(const std::string& text) {
  std::string out;
  for (size_t i = 0; i + 1 < text.size(); i += 2) out += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
  return out;
}

std::string ReadBack::header(const std::string& name) const {
  for (const auto& [key, value] : headers)
    if (key == name) return value;
  return "";
}

int ReadBack::headerCount(const std::string& name) const {
  int count = 0;
  for (const auto& entry : headers) count += entry.first == name;
  return count;
}

// Lines of read_message.py: "header <name> <hex value>", "tree <text>",
// "part <type> <hex file name> <hex bytes>".
ReadBack readMessage(const std::string& path) {
  ReadBack result;
  std::istringstream in(runPython({script("read_message.py"), path}));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string kind;
    fields >> kind;
    if (kind == "header") {
      std::string name, value;
      fields >> name >> value;
      result.headers.emplace_back(name, unhex(value));
    } else if (kind == "tree") {
      fields >> result.tree;
    } else if (kind == "part") {
      ReadBack::Part part;
      std::string name, bytes;
      fields >> part.type >> name >> bytes;
      part.fileName = unhex(name == "-" ? "" : name);
      part.bytes = unhex(bytes == "-" ? "" : bytes);
      result.parts.push_back(part);
    }
  }
  return result;
}

}  // namespace mail_test
