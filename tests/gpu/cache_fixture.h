#pragma once
// The cache tests' global record with the GPU object cache as well.

#include "gpu/data_manager_metal.h"
#include "tests/gpu/pack_cache_fixture.h"

class CacheFixture : public PackCacheFixture {
public:
    CacheFixture() { record.gpuCache = new DataManager::DataManagerMetal(&record); }
    ~CacheFixture() {
        delete record.gpuCache;
        record.gpuCache = nullptr;
    }
};
