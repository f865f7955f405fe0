#pragma once
// utf8
