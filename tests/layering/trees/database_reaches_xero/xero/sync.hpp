#pragma once
// sync
