#pragma once

class VLTemplateCollectionView;

// Told when the user chooses the selected template of a template grid.
class VLTemplateCollectionViewDelegate
{
public:
    virtual ~VLTemplateCollectionViewDelegate() = default;
    virtual void templateCollectionViewDidChooseTemplate(VLTemplateCollectionView &collectionView) = 0;
};
