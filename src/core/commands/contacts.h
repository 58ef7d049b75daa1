// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace dunivo::contacts {

// The maker's details for the about box, kept here alone so that they change in one place.
// The project has no e-mail address, messaging number or web site of its own yet.
inline constexpr const char* kAuthor = "vývojáři hry Dunivo";
inline constexpr const char* kEmail = "neuvedeno";
inline constexpr const char* kIcq = "neuvedeno";
inline constexpr const char* kWeb = "neuvedeno";

}  // namespace dunivo::contacts
