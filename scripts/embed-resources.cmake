# Turns the files of one resource folder into a C++ source file: a function
# NAME() returning a map from file name (without extension) to its text.
#   -DDIR=<folder> -DPATTERN=*.strings -DNAME=embeddedStringTables -DOUT=<file>
file(GLOB FILES ${DIR}/${PATTERN})
list(SORT FILES)
set(body "// Generated from ${DIR} by scripts/embed-strings.cmake.\n#include <map>\n#include <string>\nnamespace acm {\nconst std::map<std::string, std::string>& ${NAME}() {\n  static const std::map<std::string, std::string> files = {\n")
foreach(path IN LISTS FILES)
  get_filename_component(name "${path}" NAME_WE)
  file(READ "${path}" text)
  string(APPEND body "    {\"${name}\", R\"ACMRESOURCE(${text})ACMRESOURCE\"},\n")
endforeach()
string(APPEND body "  };\n  return files;\n}\n}  // namespace acm\n")
file(WRITE "${OUT}" "${body}")
