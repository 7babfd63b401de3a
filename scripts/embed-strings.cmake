# Turns the string tables under resources/strings into one C++ source file:
# a map from language code to the table's text, parsed at run time.
file(GLOB TABLES ${STRINGS_DIR}/*.strings)
set(body "// Generated from resources/strings by scripts/embed-strings.cmake.\n#include <map>\n#include <string>\nnamespace acm {\nconst std::map<std::string, std::string>& embeddedStringTables() {\n  static const std::map<std::string, std::string> tables = {\n")
foreach(table IN LISTS TABLES)
  get_filename_component(lang "${table}" NAME_WE)
  file(READ "${table}" text)
  string(APPEND body "    {\"${lang}\", R\"ACMSTRINGS(${text})ACMSTRINGS\"},\n")
endforeach()
string(APPEND body "  };\n  return tables;\n}\n}  // namespace acm\n")
file(WRITE "${OUT}" "${body}")
