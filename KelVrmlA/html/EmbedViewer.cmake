# Writes ViewerFiles.cpp: the page's viewer files as byte arrays, text files
# gzipped (the page inflates them), fonts as they are. Run as
#   cmake -DVIEWER_DIR=third_party/x_ite -DPAGE_DIR=KelVrmlA/html -DOUTPUT=... -P EmbedViewer.cmake
cmake_minimum_required(VERSION 3.25)

# name | file | gzip
set(files
  "x_ite.min.js|${VIEWER_DIR}/x_ite.min.js|1"
  "x_ite.css|@css|1"
  "assets/components/TextComponent.min.js|${VIEWER_DIR}/assets/components/TextComponent.min.js|1"
  "assets/lib/woff2_decoder.js|${VIEWER_DIR}/assets/lib/woff2_decoder.js|1"
  "LICENSE.md|${VIEWER_DIR}/LICENSE.md|0"
  "assets/fonts/Droid/DroidSerif Apache License.txt|${VIEWER_DIR}/assets/fonts/Droid/DroidSerif Apache License.txt|0"
  "assets/fonts/Ubuntu/Ubuntu LICENCE.txt|${VIEWER_DIR}/assets/fonts/Ubuntu/Ubuntu LICENCE.txt|0"
  "page.js|${PAGE_DIR}/page.js|0"
  "page.css|${PAGE_DIR}/page.css|0")
foreach(font Droid/DroidSerif-Regular Droid/DroidSerif-Bold Droid/DroidSerif-Italic Droid/DroidSerif-BoldItalic
             Ubuntu/Ubuntu-R Ubuntu/Ubuntu-B Ubuntu/Ubuntu-RI Ubuntu/Ubuntu-BI
             Ubuntu/UbuntuMono-R Ubuntu/UbuntuMono-B Ubuntu/UbuntuMono-RI Ubuntu/UbuntuMono-BI)
  list(APPEND files "assets/fonts/${font}.woff2|${VIEWER_DIR}/assets/fonts/${font}.woff2|0")
endforeach()

get_filename_component(work "${OUTPUT}" DIRECTORY)
set(work "${work}/viewer_files")
file(MAKE_DIRECTORY "${work}")

# The page's own script and the licences stand in the page as they are:
# nothing in them may end their element early.
foreach(text "${PAGE_DIR}/page.js" "${VIEWER_DIR}/LICENSE.md" "${VIEWER_DIR}/assets/fonts/Droid/DroidSerif Apache License.txt"
        "${VIEWER_DIR}/assets/fonts/Ubuntu/Ubuntu LICENCE.txt")
  file(READ "${text}" content)
  string(TOLOWER "${content}" content)
  foreach(bad "</script" "<script" "<!--")
    string(FIND "${content}" "${bad}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "${text} holds '${bad}', which would end its script element")
    endif()
  endforeach()
endforeach()
file(READ "${PAGE_DIR}/page.css" page_css)
string(TOLOWER "${page_css}" page_css)
string(FIND "${page_css}" "</style" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "page.css holds '</style'")
endif()

# X_ITE's style sheet names its icons beside it: they go inside it as data.
file(READ "${VIEWER_DIR}/x_ite.css" css)
string(REGEX MATCHALL "url\\(assets/images/[A-Za-z0-9_]+\\.svg\\)" icons "${css}")
list(REMOVE_DUPLICATES icons)
foreach(icon IN LISTS icons)
  string(REGEX REPLACE "^url\\((.*)\\)$" "\\1" image "${icon}")
  file(READ "${VIEWER_DIR}/${image}" svg)
  foreach(pair "%|%25" "#|%23" "\"|%22" "<|%3C" ">|%3E" "\n|%0A" "\r|")
    string(REPLACE "|" ";" pair "${pair}")
    list(GET pair 0 from)
    list(LENGTH pair count)
    set(to "")
    if(count EQUAL 2)
      list(GET pair 1 to)
    endif()
    string(REPLACE "${from}" "${to}" svg "${svg}")
  endforeach()
  string(REPLACE "${icon}" "url(\"data:image/svg+xml,${svg}\")" css "${css}")
endforeach()
file(WRITE "${work}/x_ite.css" "${css}")

set(arrays "")
set(table "")
set(index 0)
foreach(entry IN LISTS files)
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 name)
  list(GET entry 1 path)
  list(GET entry 2 gzip)
  if(path STREQUAL "@css")
    set(path "${work}/x_ite.css")
  endif()
  if(gzip)
    set(packed "${work}/${index}.gz")
    file(ARCHIVE_CREATE OUTPUT "${packed}" PATHS "${path}" FORMAT raw COMPRESSION GZip COMPRESSION_LEVEL 9)
    file(READ "${packed}" hex HEX)
    # The gzip header's time stamp, zeroed: the same sources give the same bytes.
    string(SUBSTRING "${hex}" 0 8 start)
    string(SUBSTRING "${hex}" 16 -1 rest)
    set(hex "${start}00000000${rest}")
    set(gzipped true)
  else()
    file(READ "${path}" hex HEX)
    set(gzipped false)
  endif()
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND arrays "constexpr unsigned char kFile${index}[] = {${bytes}};\n")
  string(APPEND table "    {\"${name}\", ${gzipped}, kFile${index}},\n")
  math(EXPR index "${index} + 1")
endforeach()

file(WRITE "${OUTPUT}.new" "// Made by EmbedViewer.cmake from the viewer's files; not to be edited.

#include \"html/ViewerFiles.h\"

#include <algorithm>
#include <string>

#include \"KelVrmlA/VrmlErrors.h\"

namespace KelVrmlA {

namespace {

${arrays}
constexpr ViewerFile kFiles[] = {
${table}};

}  // namespace

std::span<const ViewerFile> ViewerFiles() { return kFiles; }

const ViewerFile& ViewerFileNamed(std::string_view name) {
  const auto* file = std::find_if(std::begin(kFiles), std::end(kFiles), [name](const ViewerFile& f) { return f.Name == name; });
  if (file == std::end(kFiles)) throw EKelVrmlError(\"No viewer file \" + std::string(name));
  return *file;
}

}  // namespace KelVrmlA
")
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
