# The fuzz targets: one line each, the harness and the sources it tests
# (paths from the repository root). Both the test build and the separate
# clang build read this list; a new target needs only its line here, its
# harness, and a seed folder corpus/<name>/ with a few inputs.
quillon_fuzz_target(tagged_items
  tests/fuzz/tagged_items_fuzz.cpp
  engine/src/tagged.cpp)
quillon_fuzz_target(tagged_records
  tests/fuzz/tagged_records_fuzz.cpp
  engine/src/tagged_format.cpp)
quillon_fuzz_target(delimited_rows
  tests/fuzz/delimited_rows_fuzz.cpp
  engine/src/delimited_text.cpp)
quillon_fuzz_target(form_definition
  tests/fuzz/form_definition_fuzz.cpp
  forms/definition_reader.cpp forms/definition_writer.cpp forms/definition_check.cpp
  forms/older_definitions.cpp forms/form_records.cpp forms/box_item.cpp
  engine/src/tagged.cpp engine/src/bytes.cpp engine/src/sortdesc.cpp engine/src/menuline.cpp
  engine/src/objinfo_old.cpp)
quillon_fuzz_target(query_parser
  tests/fuzz/query_parser_fuzz.cpp
  engine/src/query/words.cpp
  engine/src/query/lexer.cpp
  engine/src/query/parser.cpp
  engine/src/query/limits.cpp
  engine/src/query/printer.cpp
  engine/src/utf8.cpp)
quillon_fuzz_target(formula_parser
  tests/fuzz/formula_parser_fuzz.cpp
  engine/src/calc/parser.cpp
  engine/src/calc/days.cpp
  engine/src/calc/evaluator.cpp
  engine/src/utf8.cpp)
# QT: the target links Qt Gui (QTextDocument).
quillon_fuzz_target(rtf_reader QT
  tests/fuzz/rtf_reader_fuzz.cpp
  platform/richtext/rtf_field.cpp
  platform/richtext/rtf_fonts.cpp
  platform/richtext/rtf_lexer.cpp
  platform/richtext/rtf_reader.cpp
  platform/richtext/rtf_units.cpp
  platform/richtext/rtf_writer.cpp
  engine/src/codepages.cpp)
quillon_fuzz_target(box_clipboard
  tests/fuzz/box_clipboard_fuzz.cpp
  forms/box_clipboard_stream.cpp
  forms/definition_reader.cpp forms/definition_writer.cpp forms/definition_check.cpp
  forms/older_definitions.cpp forms/form_records.cpp forms/box_item.cpp
  engine/src/tagged.cpp engine/src/bytes.cpp engine/src/sortdesc.cpp engine/src/menuline.cpp
  engine/src/objinfo_old.cpp)
# QT: the value is read by the RTF reader (Qt Gui).
quillon_fuzz_target(rtf_html QT
  tests/fuzz/rtf_html_fuzz.cpp
  platform/richtext/rtf_html.cpp
  platform/richtext/link_address.cpp
  platform/richtext/rtf_field.cpp
  platform/richtext/rtf_fonts.cpp
  platform/richtext/rtf_lexer.cpp
  platform/richtext/rtf_reader.cpp
  platform/richtext/rtf_units.cpp
  engine/src/codepages.cpp)
# CRYPTO: the target links OpenSSL's libcrypto and libssl.
quillon_fuzz_target(smtp_reply CRYPTO
  tests/fuzz/smtp_reply_fuzz.cpp
  mail/smtp.cpp mail/socket.cpp mail/tls.cpp mail/text.cpp mail/coders.cpp mail/datasource.cpp
  mail/message.cpp mail/mime.cpp mail/uuencode.cpp)
quillon_fuzz_target(definition_text
  tests/fuzz/definition_text_fuzz.cpp
  forms/definition_text.cpp forms/form_units.cpp forms/form_records.cpp
  engine/src/objinfo_old.cpp engine/src/bytes.cpp)
