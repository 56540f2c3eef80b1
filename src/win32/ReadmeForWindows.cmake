# Copies the README for Windows: with a UTF-8 byte order mark, without which Notepad (what the
# program opens it with where no viewer for Markdown is installed) can take it for the ANSI
# code page. Run as: cmake -Din=README.md -Dout=<copy> -P ReadmeForWindows.cmake
string(ASCII 239 187 191 byte_order_mark)
file(READ ${in} text)
file(WRITE ${out} "${byte_order_mark}${text}")
