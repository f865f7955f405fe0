#pragma once
// vendors
