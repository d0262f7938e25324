# Writes the manual page from the program's own --help text, so that the two
# never disagree. Called at build time with PROGRAM, OUTPUT and VERSION.
execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE status
                ENCODING UTF-8)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help failed: ${status}")
endif()
# roff takes a leading dot or quote as a request, and a backslash as an escape.
string(REPLACE "\\" "\\e" help "${help}")
string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
string(TIMESTAMP today "%Y-%m-%d" UTC)
file(WRITE ${OUTPUT} ".TH VENNOSCOPE 1 \"${today}\" \"Vennoscope ${VERSION}\" \"User Commands\"
.SH NAME
vennoscope \\- narrow-band spectrum analyser and dopplergram recorder for the sound card
.SH SYNOPSIS
.B vennoscope
[\\fIOPTIONS\\fR]
.SH DESCRIPTION
Vennoscope captures 16-bit mono audio at 8000 samples a second, mixes it down
around the centre frequency you tune, filters and decimates it to one of twelve
scan widths from 3200 Hz to 2.5 Hz, and shows the spectrum and a dopplergram.
.SH OPTIONS
.nf
${help}.fi
.SH FILES
.TP
.I VENNOS.INI
the calibrated sample rate and the capture device, beside the program or in
\\fI$XDG_CONFIG_HOME/vennoscope/\\fR
.TP
.I vennoscope.conf
beside VENNOS.INI: the tuning, title and unattended switches the window keeps
")
