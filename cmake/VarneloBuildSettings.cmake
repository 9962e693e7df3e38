# The application's build settings are checked here, so that a wrong value
# fails the configuration instead of reaching users.

# An absolute https address with a host, and nothing that could break out of
# the C++ string literal it is compiled into.
function(varnelo_require_https name)
  if(NOT "${${name}}" MATCHES "^https://[A-Za-z0-9.-]+(:[0-9]+)?(/[^ \"\\\\<>]*)?$")
    message(FATAL_ERROR "${name} must be an absolute https address, not \"${${name}}\"")
  endif()
endfunction()

# An e-mail address as the contact form accepts it.
function(varnelo_require_email name)
  if(NOT "${${name}}" MATCHES "^[^@ \t,;()<>\"\\\\]+@[^@ \t,;()<>\"\\\\]+\\.[^@ \t,;()<>.\"\\\\]+$")
    message(FATAL_ERROR "${name} must be an e-mail address, not \"${${name}}\"")
  endif()
endfunction()

# Plain text for a string literal.
function(varnelo_require_text name)
  if("${${name}}" MATCHES "[\"\\\\\n]")
    message(FATAL_ERROR "${name} must not hold quotes, backslashes or line breaks")
  endif()
endfunction()

varnelo_require_https(VARNELO_PRIVACY_POLICY_URL)
varnelo_require_https(VARNELO_ISSUE_TRACKER_URL)
varnelo_require_https(VARNELO_PAYMENT_SITE_URL)
varnelo_require_email(VARNELO_TIP_RECIPIENT)
varnelo_require_email(VARNELO_MAKER_CONTACT)
varnelo_require_text(VARNELO_COPYRIGHT)
if(NOT VARNELO_BUILD_NUMBER MATCHES "^[0-9A-Za-z.+-]+$")
  message(FATAL_ERROR "VARNELO_BUILD_NUMBER must be letters, digits, '.', '+' or '-'")
endif()
