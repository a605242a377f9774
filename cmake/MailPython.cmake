# The mail tests run a real SMTP server (aiosmtpd), with TLS certificates
# made by Python's cryptography, and read messages back with Python's email
# package. Debian's aiosmtpd is seen only by Debian's
# own interpreter, and another python3 may come first on PATH, so take the
# first python3 on PATH that imports aiosmtpd.
if(NOT QUILLON_MAIL_PYTHON)
  string(REPLACE ":" ";" path_dirs "$ENV{PATH}")
  foreach(dir IN LISTS path_dirs)
    set(candidate "${dir}/python3")
    if(EXISTS "${candidate}" AND NOT IS_DIRECTORY "${candidate}")
      execute_process(COMMAND "${candidate}" -c "import aiosmtpd, email, cryptography"
        RESULT_VARIABLE import_result OUTPUT_QUIET ERROR_QUIET)
      if(import_result EQUAL 0)
        set(QUILLON_MAIL_PYTHON "${candidate}" CACHE FILEPATH "python3 that imports aiosmtpd")
        break()
      endif()
    endif()
  endforeach()
  if(NOT QUILLON_MAIL_PYTHON)
    message(FATAL_ERROR "No python3 on PATH imports aiosmtpd: the mail tests need the SMTP "
                        "server package (scripts/install-deps brings python3-aiosmtpd)")
  endif()
endif()
