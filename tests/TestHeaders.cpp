// SPDX-License-Identifier: MIT
// The precompiled header of the test programs is built with this file; it has
// nothing of its own.
