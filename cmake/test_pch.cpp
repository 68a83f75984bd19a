// The object the precompiled test header is made for; test programs reuse that header.
