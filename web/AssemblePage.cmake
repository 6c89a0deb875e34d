cmake_minimum_required(VERSION 3.25)
# Puts the page together: frostelle.html with the stylesheet and the script module written into
# it, and, for the one-file form, the glue with the WebAssembly inside (GLUE). Without GLUE the
# page loads frostelle.js from its own folder.
# Usage: cmake -DPAGE_DIR=web -DOUTPUT=out.html [-DGLUE=frostelle-single.js] -P AssemblePage.cmake

file(READ ${PAGE_DIR}/frostelle.html page)
file(READ ${PAGE_DIR}/frostelle.css style)
file(READ ${PAGE_DIR}/frostelle.js module)
if(GLUE)
    file(READ ${GLUE} glue)
    # Inside a script element only "</script" would end it early; the glue has none.
    string(FIND "${glue}" "</script" closing)
    if(NOT closing EQUAL -1)
        message(FATAL_ERROR "${GLUE} holds </script and cannot be written into the page")
    endif()
    set(glue "<script>\n${glue}\n</script>")
else()
    set(glue "")
endif()
string(REPLACE "/* @STYLE@ */" "${style}" page "${page}")
string(REPLACE "<!-- @GLUE@ -->" "${glue}" page "${page}")
string(REPLACE "/* @MODULE@ */" "${module}" page "${page}")
file(WRITE ${OUTPUT} "${page}")
