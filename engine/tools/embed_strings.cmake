# Writes the C++ source of a string-table file built into a tool, so that
# the tool has its messages wherever it runs:
#   cmake -DIN=<table.txt> -DOUT=<source.cpp> -DNAME=<symbol> -P embed_strings.cmake
file(READ ${IN} text)
file(WRITE ${OUT} "// Generated from ${IN} by embed_strings.cmake.\n"
                  "extern const char ${NAME}[];\n"
                  "const char ${NAME}[] = R\"QLNSTRINGS(${text})QLNSTRINGS\";\n")
